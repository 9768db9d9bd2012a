       PROGRAM-ID. A.
