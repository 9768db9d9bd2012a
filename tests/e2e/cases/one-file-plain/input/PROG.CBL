      * SAMPLE FOR THE LINE COUNTS
       IDENTIFICATION DIVISION.
       PROGRAM-ID. SAMPLE01.

       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  WS-A PIC X.
           MOVE A TO B.
       PROCEDURE DIVISION.
       MAIN-PROC SECTION.
	MOVE A TO B.
      *	COMMENT AFTER A TAB
           IF A = B MOVE X TO Y
           GO TO P1.
           GOBACK.
           EXEC SQL
               SELECT X INTO :Y FROM T
           END-EXEC.
      D	DISPLAY X.
      /    MOVE ROUTINES
       P1.
        
           EXIT SECTION.
           ACCEPT X.
000240     PERFORM P1.                                                  SAMPLE01
           CALL 'SUB1'                                                                     STOP RUN.
000270
      * LAST LINE WITHOUT A LINE END