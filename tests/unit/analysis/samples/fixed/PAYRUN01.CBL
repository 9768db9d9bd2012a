000100* PAYROLL MONTHLY RUN - CHANGE LOG AT THE END
000200*-----------------------------------------------------------------PAYRUN01
000300  IDENTIFICATION DIVISION.                                        PAYRUN01
000400  PROGRAM-ID. PAYRUN01.
000500  AUTHOR. J. SMITH.                                               PAYRUN01
000600  ENVIRONMENT DIVISION.                                           PAYRUN01
000700  INPUT-OUTPUT SECTION.
000800  FILE-CONTROL.                                                   PAYRUN01
000900      SELECT EMP-FILE ASSIGN TO EMPIN.                            PAYRUN01
001000  DATA DIVISION.
001100  FILE SECTION.                                                   PAYRUN01
001200  FD  EMP-FILE.                                                   PAYRUN01
001300      COPY EMPREC.
001400  WORKING-STORAGE SECTION.                                        PAYRUN01
001500  01  WS-TOTAL              PIC S9(9)V99 COMP-3 VALUE ZERO.       PAYRUN01
001600  01  WS-EOF                PIC X VALUE 'N'.
001700      EXEC SQL INCLUDE SQLCA END-EXEC.                            PAYRUN01
001800      EXEC SQL INCLUDE EMPTAB END-EXEC.                           PAYRUN01
001900/
002000  PROCEDURE DIVISION.                                             PAYRUN01
002100  MAIN-PARA.                                                      PAYRUN01
002200      OPEN INPUT EMP-FILE
002300      PERFORM READ-EMP UNTIL WS-EOF = 'Y'                         PAYRUN01
002400D     DISPLAY 'TOTAL ' WS-TOTAL                                   PAYRUN01
002500      CLOSE EMP-FILE
002600      GOBACK.                                                     PAYRUN01
002700* READ ONE RECORD AND ADD ITS PAY                                 PAYRUN01
002800  READ-EMP.
002900      READ EMP-FILE AT END MOVE 'Y' TO WS-EOF                     PAYRUN01
003000          NOT AT END ADD EMP-PAY TO WS-TOTAL                      PAYRUN01
003100      END-READ.
