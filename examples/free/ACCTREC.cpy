*> One savings account, as INTCALC reads it.
01 acct-rec.
   05 acct-no        pic 9(8).
   05 acct-balance   pic 9(7)v99.
