# A definition script: the first error stops the run with its line.
VAR
  INTEGER i, total;
  CHAR text[];
  OID type;
BEGIN
  FOR i := 1 TO 10 DO total := total + i;
  text := "sum";
  type.Name := text;
  total := 0;
END;
