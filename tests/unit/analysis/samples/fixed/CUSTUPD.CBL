      * customer update
        identification division.
        program-id. custupd.
        data division.
        working-storage section.
CHG042  01  ws-msg pic x(60) value 'CUSTOMER RECORD UPDATED SUCCESSFULLY
CHG042-    ' FOR THIS RUN'.
        copy custrec of custlib.
        procedure division.
CHG042      display ws-msg
CHG043d     display 'debug'
            stop run.
