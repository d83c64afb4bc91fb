# driver: --metamodel MetaModels/Shop --root=Shop --name=Corner --create=Item $
# On a new project, an item made through the document: its properties are read and set
# through .name, each write announced; an unknown property is refused.
VAR
  INTEGER price;
BEGIN
  print(root.Name);
  this.Name := "Lamp";
  this.Price := 12;
  price := this.Price * 2;
  this.Label := "on offer";
  print(this.Name, price, this.Label);
  this.Nothing := 1;
END;
