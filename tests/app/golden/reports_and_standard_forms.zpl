# driver: --metamodel MetaModels/Shop --root=Shop --name=Corner --dialogs=ok,cancel $
# A report over related objects and a standard form's exchange both ways, on the project's
# own document: the stock report's content repeats over the items a shelf holds and its
# related DATA item reads the first of them, printed and previewed; the colour form opens
# with the item's price, and after OK and its OnOk the colour goes back into the price;
# cancelled, nothing is written.
VAR
  OID shelf, lamp, vase, rel, form;
  INTEGER ok;
BEGIN
  shelf := create(root, "Item");
  shelf.Name := "Shelf";
  lamp := create(root, "Item");
  lamp.Name := "Lamp";
  lamp.Price := 12;
  vase := create(root, "Item");
  vase.Name := "Vase";
  vase.Price := 30;
  rel := create_rel(shelf, lamp, "Holds");
  rel := create_rel(shelf, vase, "Holds");
  ok := print_report(shelf, "Stock");
  ok := print_report(shelf, "Stock", 1);
  form := show_form(lamp, "Tint");
  print(lamp.Price);
  form := show_form(lamp, "Tint");
  print(lamp.Price);
END;
