
      
000100
                                                                        ABCDEFGH
      *
      *    
       MOVE A TO B.
	
      
