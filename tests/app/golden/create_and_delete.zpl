# driver: --metamodel MetaModels/Shop --root=Shop --name=Corner --trace 1 $
# Instances made and deleted by a project script: an unknown type gives null and 89 and the
# script goes on; deleting a target deletes the relationship that points at it through its
# type's default OnRefDelete; refused deletes announce nothing; a wrong count stops the script.
# Trace level 1 makes validation search the project, so a deleted instance is invalid at once.
VAR
  OID lamp, shelf, rel, none;
  INTEGER ok, e;
BEGIN
  none := create(root, "Nothing");
  e := error_code;
  print(is_null(none), e);
  lamp := create(root, "Item");
  lamp.Name := "Lamp";
  shelf := create(root, "Item");
  shelf.Name := "Shelf";
  rel := create_rel(shelf, lamp);
  print(rel.Name, instance_valid(rel), is_kind_of(rel, "LOCAL_REL"));
  ok := delete_instance(lamp);
  print(ok, instance_valid(lamp), instance_valid(rel), instance_valid(shelf));
  ok := delete_instance(root);
  e := error_code;
  print(ok, e);
  print(get_error_str(56));
  none := create(root);
  print("not reached");
END;
