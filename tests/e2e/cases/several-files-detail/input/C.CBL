      * NO PROGRAM-ID LINE, EXACTLY FOUR VERBS
       PROCEDURE DIVISION USING A B.
           CALL "X"
           CALL "Y"
           MOVE 1 TO A
           PERFORM P1

           STOP RUN.
