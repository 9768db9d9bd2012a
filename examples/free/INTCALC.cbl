       >>SOURCE FORMAT IS FREE
*> Monthly interest on every savings account, written in free format:
*> no sequence area, no indicator column, comments after code.
identification division.
program-id. intcalc.

data division.
working-storage section.
copy "ACCTREC.cpy".
01 ws-rate       pic 9v9999 value 0.0125.
01 ws-interest   pic 9(7)v99.
01 ws-accounts   pic 9(5)   value 0.

procedure division.
main-para.
    perform varying ws-accounts from 1 by 1 until ws-accounts > 3
        move 1000 to acct-balance            *> opening balance of the sample
        compute ws-interest = acct-balance * ws-rate
        if ws-interest > 10
            display "large interest: " ws-interest
        else
            display "interest: " ws-interest
        end-if
    end-perform
    goback.
