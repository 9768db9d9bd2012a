       identification division.
       program-id. widefree.
       data division.
       working-storage section.
       01 total-amount pic 9(9)v99 value zero.
       01 line-text    pic x(60).
       procedure division.
           compute total-amount = total-amount + 1250.75 + 310.20 + 99.99 + 1.01
           move "the totals of the day are ready to be sent" to line-text *> ok
           display line-text " " total-amount upon console with no advancing
           goback.
