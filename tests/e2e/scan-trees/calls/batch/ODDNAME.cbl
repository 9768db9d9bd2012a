       IDENTIFICATION DIVISION.
       PROGRAM-ID. ODDNAME.
       PROCEDURE DIVISION.
           CALL 'BAD"\NAME'
           CALL 'acmeutil'
           CALL 'CBL_EXIT_PROC'
           GOBACK.
