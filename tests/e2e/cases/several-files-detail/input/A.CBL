       IDENTIFICATION DIVISION.
       PROGRAM-ID. MANYVERB.
       PROCEDURE DIVISION.
           INITIALIZE WS-A
           INITIALIZE WS-B
           INITIATE RPT
           ADD 1 TO N
      * ELSE AND END-IF ARE NO STATEMENTS
           ELSE
           END-IF
           USE AFTER ERROR
           GOBACK.
