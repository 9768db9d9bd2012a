           COPY INNER.
           DISPLAY 'NESTED'.
