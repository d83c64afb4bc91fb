# Reads and writes the properties of the item and the project, through chains and builtins.
VAR
  INTEGER price, marks[];
  CHAR label[];
  OID other;
BEGIN
  this.Price := 7;
  this.Label := "lamp";
  this.Ratio := 0.5;
  this.When := now();
  this.Done := TRUE;
  marks[3] := 9;
  this.Marks := marks;
  marks := this.Marks;
  price := this.Price * 2 + marks[3];
  label := this.Label + this.Name;
  root.Total := price;
  other := create(root, "Item");
  other.Price := root.Total;
  set_property(other, "Label", label);
  print(get_property(other, "Label"), other.Parent.Name);
  root.Name := "renamed";
  print(this.Nothing);
END;
