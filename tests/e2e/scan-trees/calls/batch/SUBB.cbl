       IDENTIFICATION DIVISION.
       PROGRAM-ID. SUBB.
       PROCEDURE DIVISION.
           CALL 'suba'
           GOBACK.
           ENTRY 'SUBBENT'.
           GOBACK.
