000100 IDENTIFICATION DIVISION.                                         LEDGER04
000200 PROGRAM-ID.                                                      LEDGER04
000300     LEDGER04.                                                    LEDGER04
000400*  POSTS THE DAY'S ENTRIES TO THE LEDGER FILE.                    LEDGER04
000500 ENVIRONMENT DIVISION.                                            LEDGER04
000600 INPUT-OUTPUT SECTION.                                            LEDGER04
000700 FILE-CONTROL.                                                    LEDGER04
000800     SELECT LEDGER-FILE ASSIGN TO LEDGER.                         LEDGER04
000900N    SELECT OPTIONAL EXTRA-FILE ASSIGN TO EXTRA.                  LEDGER04
001000 DATA DIVISION.                                                   LEDGER04
001100 FILE SECTION.                                                    LEDGER04
001200 FD  LEDGER-FILE                                                  LEDGER04
001300C    VALUE OF IDENTIFICATION IS "LEDGER".                         LEDGER04
001400 01  LEDGER-RECORD        PIC X(80).                              LEDGER04
001500 WORKING-STORAGE SECTION.                                         LEDGER04
001600 01  WS-TOTAL             PIC S9(9)V99 VALUE ZERO.                LEDGER04
001700 01  WS-COUNT             PIC 9(5)     VALUE ZERO.                LEDGER04
001800 PROCEDURE DIVISION.                                              LEDGER04
001900 MAIN-PARA.                                                       LEDGER04
002000     OPEN INPUT LEDGER-FILE.                                      LEDGER04
002100X    READ LEDGER-FILE AT END GO TO END-PARA.                      LEDGER04
002200     ADD 1 TO WS-COUNT.                                           LEDGER04
002300     GO TO MAIN-PARA.                                             LEDGER04
002400 END-PARA.                                                        LEDGER04
002500     CLOSE LEDGER-FILE.                                           LEDGER04
002600     DISPLAY WS-COUNT.                                            LEDGER04
002700     STOP RUN.                                                    LEDGER04
