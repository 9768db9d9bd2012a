# Files with the same bytes in several directories, and files that differ from one another only
# where a reader might not look: after a 0x1A, which ends the counting but not the bytes
# (eof1.cbl, eof2.cbl), and in the last byte (last.cbl against a.cbl, a space for the LF).
rec='       01  REC PIC X.\n'
mkdir copies sub
printf "$rec" > a.cbl
printf "$rec" > b.cbl
printf "$rec" > copies/a.cbl
printf "$rec" > copies/b.cbl
: > empty1.cpy
printf "${rec}\032ONE" > eof1.cbl
printf "${rec}\032TWO" > eof2.cbl
printf '       01  REC PIC X. ' > last.cbl
: > sub/empty2.cpy
printf "${rec}\032ONE" > sub/eof3.cbl
