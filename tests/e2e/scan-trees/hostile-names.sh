# Files whose names and program names hold what each output form must escape or quote: a
# backslash and a pipe, a byte that is not UTF-8, valid UTF-8, a comma, a CR, a newline, a
# double quote, a tab. A NUL before a control byte stores that byte in the record, so program
# names can hold them too. Git keeps none of these names well, so they are made here.
name() { printf "$1"; }
printf '       PROGRAM-ID. P|Q\\R.\n' > "$(name 'back\\slash|pipe.cbl')"
printf '       PROGRAM-ID. X\377Y.\n' > "$(name 'bad\377byte.cbl')"
printf '       PROGRAM-ID. \303\211T\303\211.\n' > "$(name 'caf\303\251.cbl')"
printf '       PROGRAM-ID. C,D.\n' > "$(name 'comma,here.cbl')"
printf '       PROGRAM-ID. K\000\rL.\n' > "$(name 'cr\rx.cbl')"
printf '       PROGRAM-ID. A\000\nB.\n' > "$(name 'new\nline.cbl')"
printf '       PROGRAM-ID. Q"R.\n' > "$(name 'quote"here.cbl')"
printf '       PROGRAM-ID. T\000\tU.\n' > "$(name 'tab\there.cbl')"
