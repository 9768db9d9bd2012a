       01 ALT-LB PIC X.
