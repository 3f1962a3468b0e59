 as t
 as ""