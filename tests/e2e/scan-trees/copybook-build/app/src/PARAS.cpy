       PARA-1.
      * SHARED PARAGRAPHS
           MOVE 1 TO WS-A
           DISPLAY WS-A.
           COPY ERRPARA.
