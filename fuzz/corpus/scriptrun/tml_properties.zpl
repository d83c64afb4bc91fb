# driver: --tml $
# Property writes reach the model, and reads come back from it.
VAR
  INTEGER weight;
BEGIN
  this.Weight := 5;
  weight := this.Weight * 2;
  root.Total := weight + 1;
  root.Owner := this;
  root.Owner.Name := "named through a chain";
  absolute_root.Missing.Name := 1;
END;
