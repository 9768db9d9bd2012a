      $SET SOURCEFORMAT"FREE"
  identification division.
  program-id. mfprog.
  data division.
  working-storage section.
  01 ws-amount pic 9(7)v99.
  exec sql include sqlca end-exec.
  exec sql
    include custtab
  end-exec.
  procedure division.
  mainline section.
      move 100 to ws-amount
      call "calcsub" using ws-amount
      goback.
