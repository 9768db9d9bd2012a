      *> Free format written as if it were fixed: every line indented
      *> seven columns, so its lines look like fixed ones.
       identification division.
       program-id. indent7.
       procedure division.
           display "looks fixed"
           goback.
