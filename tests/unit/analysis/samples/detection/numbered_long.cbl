000010 IDENTIFICATION DIVISION.                                         BILLING 
000020 PROGRAM-ID. BILLING.                                             BILLING 
000030 PROCEDURE DIVISION.                                              BILLING   CHANGED 1998 BY JS
000040     PERFORM CALC-TOTALS.                                         BILLING 
000050     PERFORM PRINT-TOTALS.                                        BILLING 
000060     STOP RUN.                                                    BILLING   CHANGED 1998 BY JS
000070 CALC-TOTALS.                                                     BILLING 
000080     CONTINUE.                                                    BILLING 
000090 PRINT-TOTALS.                                                    BILLING   CHANGED 1998 BY JS
000100     CONTINUE.                                                    BILLING 
