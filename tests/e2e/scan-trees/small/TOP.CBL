       PROGRAM-ID. TOPLEVEL.
       PROCEDURE DIVISION.
           CALL 'PAY'.
           CALL 'RPT'.
           EXIT PROGRAM.
