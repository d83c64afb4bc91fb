# What print writes: each argument and a blank, strings with their NUL.
VAR
  INTEGER i, squares[5];
  CHAR word[];
  REAL half;
BEGIN
  FOR i := 0 TO 4 DO squares[i] := i * i;
  word := "ab" + "cd";
  half := 0.5;
  print(squares);
  print();
  print(word, 'x', half, -7, 10 / 3, 10 % 3, TRUE);
  print();
  print(2 + 3 * 4, (2 + 3) * 4, 1 <> 2 <> TRUE);
  print();
END;
