VAR
  INTEGER i, n;
  REAL r;
  CHAR c, s[], t[];
  BOOL b;
BEGIN
  s := "  my type.name  ";
  t := to_upper(s) + to_lower(s) + replace(s, 'y', 'Y');
  t := trim_left(s) + trim_right(s) + trim(s) + format(s) + split("myType_name-x");
  t := left(s, -3) + right(s, 4) + mid(s, -2, 5);
  n := sizeof(t) + abs(-7) + int("12abc") + int(2.9) + int('c') + random(6);
  r := real("2.5") + real(3) + real('a');
  c := char(65) + char(66.7);
  t := string(n) + string(r) + string(c) + string(TRUE) + uuid();
  i := assert(n > 0);
  print(n, r, c, s, b, error_code);
END;
