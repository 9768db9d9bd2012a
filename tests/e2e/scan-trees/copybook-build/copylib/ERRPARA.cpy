           DISPLAY 'ERROR'
           PERFORM PARA-1.
