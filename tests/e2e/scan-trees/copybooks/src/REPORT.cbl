       IDENTIFICATION DIVISION.
       PROGRAM-ID. REPORT1.
       DATA DIVISION.
       COPY custrec.
       PROCEDURE DIVISION.
           COPY NESTED.
           DISPLAY 'R'.
           GOBACK.
