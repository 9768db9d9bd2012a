*> customer record, free format
01 cust-rec.
   05 cust-id        pic 9(8).
   05 cust-name      pic x(40).
   05 cust-balance   pic s9(9)v99 comp-3.
