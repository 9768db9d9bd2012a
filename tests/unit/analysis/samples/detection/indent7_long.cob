       *> Free format, every line indented eight columns, some running long.
        identification division.
        program-id. longfree.
        data division.
        working-storage section.
        01 customer-name pic x(40) value "a name long enough to run on".
        01 greeting      pic x(80).
        procedure division.
            string "Dear customer, thank you for your order: " customer-name delimited by size into greeting
            end-string
            display greeting upon console with no advancing *> shown without a line end
            move function upper-case(customer-name) to customer-name  *> upper case for the mail merge
            display customer-name
            goback.
