# Code that never runs is still checked: the unreachable statement is found.
VAR
  INTEGER n;
PROCEDURE never();
BEGIN
  IF n > 0 THEN
    RETURN;
  n := 1;
  RETURN;
  n := 2;
END;
BEGIN
END;
