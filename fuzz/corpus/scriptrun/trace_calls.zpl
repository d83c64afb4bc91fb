# driver: --tml --trace 2 $
# Above trace level 1 every user call is a line of the Message Window.
VAR
  INTEGER result;
FUNCTION square(INTEGER n) INTEGER;
BEGIN
  RETURN n * n;
END;
PROCEDURE show(CHAR label[], INTEGER VAR value);
BEGIN
  this.Shown := label;
  value := square(value);
END;
BEGIN
  result := 3;
  show("three", result);
  this.Result := result;
END;
