      * A COPYBOOK-LIKE FILE: NO PROCEDURE DIVISION HEADER
       IDENTIFICATION DIVISION.
       PROGRAM-ID.  VERYLONGNAME.
       01  REC.
           05  FLD PIC X.
       procedure division.
           MOVE A TO B.
