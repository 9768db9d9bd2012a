*> A GnuCOBOL program in free format: four-space indents, comments
*> at column 1 and after code, keywords in lower case.
identification division.
program-id. hello.

data division.
working-storage section.
01 ws-name      pic x(20) value "world".
01 ws-count     pic 9(4)  value zero.
copy "greeting.cpy".

procedure division.
main-para.
    display "Hello, " ws-name  *> greet
    perform 3 times
        add 1 to ws-count
    end-perform
    if ws-count > 2
        display "counted " ws-count
    end-if
    stop run.
