# Matrices whose rows are made by their first store: reads, copies, comparisons, growth.
VAR
  INTEGER m[65535][65535], n[65535][65535], g[][], i;
  CHAR words[][];
  BOOL same;
BEGIN
  m[65534][7] := 5;
  n := m;
  same := n = m;
  n[3][1] := 0;
  same := same AND n = m AND sizeof(m[9]) = 65535;
  g[40][2] := m[65534][7] + n[2][2];
  words[3] := "row";
  words[1][4] := 'x';
  print(g, words, same, m[1]);
  FOR i := 0 TO 65534 DO m[i][i] := i;
END;
