000100* A FIXED-FORMAT HEADER, THEN FREE-FORMAT CODE
000200* WRITTEN BY A NEWER TEAM
000300 >>SOURCE FORMAT IS FREE
identification division.
program-id. mixed1.
procedure division.
*> the free part
    display "free now"
    goback.
