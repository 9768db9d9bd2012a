       IDENTIFICATION DIVISION.                                         PAYCALC1
       PROGRAM-ID. PAYCALC1.                                            PAYCALC1
       DATA DIVISION.                                                   PAYCALC1
       WORKING-STORAGE SECTION.                                         PAYCALC1
       01  WS-GROSS                 PIC S9(7)V99 COMP-3 VALUE ZERO.     PAYCALC1
       01  WS-NET                   PIC S9(7)V99 COMP-3 VALUE ZERO.     PAYCALC1
       01  WS-MESSAGE               PIC X(40).                          PAYCALC1
       PROCEDURE DIVISION.                                              PAYCALC1
           COMPUTE WS-NET = WS-GROSS - (WS-GROSS * 0.21) - 125.00 - 3.50PAYCALC1
           MOVE 'NET PAY COMPUTED FOR THIS PAY PERIOD'     TO WS-MESSAGEPAYCALC1
           DISPLAY WS-MESSAGE                                           PAYCALC1
           GOBACK.                                                      PAYCALC1
