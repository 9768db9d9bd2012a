       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAYMENT.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY "copy_files/z-constants.cpy".
       COPY ALTLB OF XXXXX047.
       COPY X OF ../COPYBOOKS.
       COPY CUSTREC.
       COPY DFHAID.
       COPY DFHBMSCA.
       COPY CMQV.
       COPY NOSUCH.
       PROCEDURE DIVISION.
           COPY PARAS.
           GOBACK.
