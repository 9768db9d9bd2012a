*> Greets whoever runs it.
identification division.
program-id. greet.
data division.
working-storage section.
01 user-name pic x(20).
procedure division.
    *> ask first
    display "Name? " with no advancing
    accept user-name
    display "Hello, " function trim(user-name) *> trimmed
    goback.
