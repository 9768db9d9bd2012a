000100***************************************************************** SEQNUM  
000200* SEQNUM - STOCK REORDER LIST                                   * SEQNUM  
000300* CARD-IMAGE SOURCE: SEQUENCE NUMBERS IN COLUMNS 1-6 AND THE    * SEQNUM  
000400* PROGRAM NAME IN COLUMNS 73-80.                                * SEQNUM  
000500***************************************************************** SEQNUM  
000600 IDENTIFICATION DIVISION.                                         SEQNUM  
000700 PROGRAM-ID. SEQNUM.                                              SEQNUM  
000800 AUTHOR. INVENTORY CONTROL.                                       SEQNUM  
000900                                                                  SEQNUM  
001000 ENVIRONMENT DIVISION.                                            SEQNUM  
001100 INPUT-OUTPUT SECTION.                                            SEQNUM  
001200 FILE-CONTROL.                                                    SEQNUM  
001300     SELECT STOCK-FILE ASSIGN TO "STOCK.DAT"                      SEQNUM  
001400         ORGANIZATION IS LINE SEQUENTIAL.                         SEQNUM  
001500/                                                                 SEQNUM  
001600 DATA DIVISION.                                                   SEQNUM  
001700 FILE SECTION.                                                    SEQNUM  
001800 FD  STOCK-FILE.                                                  SEQNUM  
001900 01  STOCK-REC.                                                   SEQNUM  
002000     05  ST-ITEM-NO          PIC X(8).                            SEQNUM  
002100     05  ST-DESCRIPTION      PIC X(30).                           SEQNUM  
002200     05  ST-ON-HAND          PIC 9(5).                            SEQNUM  
002300     05  ST-REORDER-LEVEL    PIC 9(5).                            SEQNUM  
002400     05  ST-REORDER-QTY      PIC 9(5).                            SEQNUM  
002500                                                                  SEQNUM  
002600 WORKING-STORAGE SECTION.                                         SEQNUM  
002700 01  WS-EOF                  PIC X     VALUE "N".                 SEQNUM  
002800 01  WS-LISTED               PIC 9(5)  VALUE ZERO.                SEQNUM  
002900 01  WS-SHORTFALL            PIC 9(5).                            SEQNUM  
003000*    EDITED FIELDS FOR THE DISPLAY LINE                           SEQNUM  
003100 01  WS-QTY-OUT              PIC ZZ,ZZ9.                          SEQNUM  
003200 01  WS-SHORT-OUT            PIC ZZ,ZZ9.                          SEQNUM  
003300/                                                                 SEQNUM  
003400 PROCEDURE DIVISION.                                              SEQNUM  
003500 MAIN-PARA.                                                       SEQNUM  
003600     OPEN INPUT STOCK-FILE                                        SEQNUM  
003700     PERFORM READ-STOCK                                           SEQNUM  
003800     PERFORM UNTIL WS-EOF = "Y"                                   SEQNUM  
003900         IF ST-ON-HAND < ST-REORDER-LEVEL                         SEQNUM  
004000             PERFORM LIST-ITEM                                    SEQNUM  
004100         END-IF                                                   SEQNUM  
004200         PERFORM READ-STOCK                                       SEQNUM  
004300     END-PERFORM                                                  SEQNUM  
004400     CLOSE STOCK-FILE                                             SEQNUM  
004500     DISPLAY "ITEMS TO REORDER: " WS-LISTED                       SEQNUM  
004600     STOP RUN.                                                    SEQNUM  
004700*                                                                 SEQNUM  
004800* ONE LINE PER ITEM BELOW ITS REORDER LEVEL.                      SEQNUM  
004900 LIST-ITEM.                                                       SEQNUM  
005000     SUBTRACT ST-ON-HAND FROM ST-REORDER-LEVEL                    SEQNUM  
005100         GIVING WS-SHORTFALL                                      SEQNUM  
005200     MOVE ST-REORDER-QTY TO WS-QTY-OUT                            SEQNUM  
005300     MOVE WS-SHORTFALL TO WS-SHORT-OUT                            SEQNUM  
005400     DISPLAY ST-ITEM-NO " " ST-DESCRIPTION                        SEQNUM  
005500             " SHORT " WS-SHORT-OUT " ORDER " WS-QTY-OUT          SEQNUM  
005600     ADD 1 TO WS-LISTED.                                          SEQNUM  
005700/    READ AND WRITE ROUTINES                                      SEQNUM  
005800 READ-STOCK.                                                      SEQNUM  
005900     READ STOCK-FILE                                              SEQNUM  
006000         AT END MOVE "Y" TO WS-EOF                                SEQNUM  
006100     END-READ.                                                    SEQNUM  
