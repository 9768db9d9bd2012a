      *****************************************************************
      * PAYRPT - WEEKLY PAYROLL REGISTER                              *
      * READS THE EMPLOYEE HOURS FILE AND PRINTS ONE LINE PER         *
      * EMPLOYEE WITH GROSS PAY, THEN A TOTAL LINE PER DEPARTMENT.    *
      *****************************************************************
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAYRPT.
       AUTHOR. PAYROLL SYSTEMS GROUP.

       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT HOURS-FILE ASSIGN TO "HOURS.DAT"
               ORGANIZATION IS LINE SEQUENTIAL.
           SELECT REPORT-FILE ASSIGN TO "PAYRPT.LST"
               ORGANIZATION IS LINE SEQUENTIAL.

       DATA DIVISION.
       FILE SECTION.
       FD  HOURS-FILE.
       01  HOURS-REC.
           05  HR-DEPT             PIC X(4).
           05  HR-EMP-NO           PIC 9(6).
           05  HR-EMP-NAME         PIC X(24).
           05  HR-HOURS            PIC 9(3)V9.
           05  HR-RATE             PIC 9(3)V99.
       FD  REPORT-FILE.
       01  REPORT-REC              PIC X(80).

       WORKING-STORAGE SECTION.
       01  WS-FLAGS.
           05  WS-EOF              PIC X     VALUE "N".
               88  END-OF-HOURS              VALUE "Y".
       01  WS-PREV-DEPT            PIC X(4)  VALUE SPACES.
       01  WS-GROSS                PIC 9(6)V99.
       01  WS-OVERTIME             PIC 9(3)V9.
       01  WS-DEPT-TOTAL           PIC 9(8)V99 VALUE ZERO.
       01  WS-GRAND-TOTAL          PIC 9(9)V99 VALUE ZERO.
       01  WS-DETAIL-LINE.
           05  DL-DEPT             PIC X(4).
           05  FILLER              PIC X(2)  VALUE SPACES.
           05  DL-EMP-NO           PIC 9(6).
           05  FILLER              PIC X(2)  VALUE SPACES.
           05  DL-EMP-NAME         PIC X(24).
           05  DL-HOURS            PIC ZZ9.9.
           05  FILLER              PIC X(3)  VALUE SPACES.
           05  DL-GROSS            PIC ZZZ,ZZ9.99.
       01  WS-TOTAL-LINE.
           05  FILLER              PIC X(12) VALUE "DEPT TOTAL  ".
           05  TL-DEPT             PIC X(4).
           05  FILLER              PIC X(28) VALUE SPACES.
           05  TL-AMOUNT           PIC ZZ,ZZZ,ZZ9.99.

       PROCEDURE DIVISION.
       0000-MAIN SECTION.
       0000-START.
           OPEN INPUT HOURS-FILE
                OUTPUT REPORT-FILE
           PERFORM 8000-READ-HOURS
           PERFORM 1000-PROCESS-EMPLOYEE UNTIL END-OF-HOURS
           IF WS-PREV-DEPT NOT = SPACES
               PERFORM 2000-DEPT-BREAK
           END-IF
           MOVE "GRAND" TO TL-DEPT
           MOVE WS-GRAND-TOTAL TO TL-AMOUNT
           WRITE REPORT-REC FROM WS-TOTAL-LINE
           CLOSE HOURS-FILE
                 REPORT-FILE
           STOP RUN.

      * ONE DETAIL LINE PER EMPLOYEE; A NEW DEPARTMENT FIRST CLOSES
      * THE TOTAL OF THE PREVIOUS ONE.
       1000-PROCESS-EMPLOYEE.
           IF HR-DEPT NOT = WS-PREV-DEPT AND WS-PREV-DEPT NOT = SPACES
               PERFORM 2000-DEPT-BREAK
           END-IF
           MOVE HR-DEPT TO WS-PREV-DEPT
           EVALUATE TRUE
               WHEN HR-HOURS > 40
                   SUBTRACT 40 FROM HR-HOURS GIVING WS-OVERTIME
                   COMPUTE WS-GROSS ROUNDED = 40 * HR-RATE
                         + WS-OVERTIME * HR-RATE * 1.5
               WHEN OTHER
                   COMPUTE WS-GROSS ROUNDED = HR-HOURS * HR-RATE
           END-EVALUATE
           ADD WS-GROSS TO WS-DEPT-TOTAL
           ADD WS-GROSS TO WS-GRAND-TOTAL
           MOVE HR-DEPT TO DL-DEPT
           MOVE HR-EMP-NO TO DL-EMP-NO
           MOVE HR-EMP-NAME TO DL-EMP-NAME
           MOVE HR-HOURS TO DL-HOURS
           MOVE WS-GROSS TO DL-GROSS
           WRITE REPORT-REC FROM WS-DETAIL-LINE
           PERFORM 8000-READ-HOURS.

       2000-DEPT-BREAK.
           MOVE WS-PREV-DEPT TO TL-DEPT
           MOVE WS-DEPT-TOTAL TO TL-AMOUNT
           WRITE REPORT-REC FROM WS-TOTAL-LINE
           MOVE SPACES TO REPORT-REC
           WRITE REPORT-REC
           MOVE ZERO TO WS-DEPT-TOTAL.

       8000-READ-HOURS.
           READ HOURS-FILE
               AT END
                   SET END-OF-HOURS TO TRUE
           END-READ.
