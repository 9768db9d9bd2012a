       Identification Division.
       Program-Id. MixPgm.
       Data Division.
       Working-Storage Section.
       01  Ws-A Pic X.
       Procedure Division Using Ws-A.
      * exit section counts nothing, exit program counts an exit
       Exit Section.
           Exit Program.
