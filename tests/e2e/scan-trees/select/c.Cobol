       MOVE X TO Y.
