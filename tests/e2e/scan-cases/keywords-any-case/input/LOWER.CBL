       identification division.
       program-id. lowpgm.
       procedure division.
       main-para section.
           move a to b.
           Display x.
           If a = b
              GoBack.
