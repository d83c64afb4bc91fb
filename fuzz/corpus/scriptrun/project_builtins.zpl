# The TML builtins on the project: instances, relationships, diagrams, events and utilities.
VAR
  OID a, b, r, sheet, box1, box2, flow, copy;
  INTEGER ok;
  DATE d;
BEGIN
  a := create(root, "Item");
  b := create(root, "Item");
  r := create_rel(a, b, "Uses");
  print(r.Name, is_kind_of(r, "Uses"), instance_valid(b), is_null(null()));
  sheet := create(root, "Sheet");
  box1 := create(sheet, "Box");
  box2 := create(sheet, "Box");
  set_pos(box1, 10, 10, 100, 50);
  flow := create(sheet, "Flow");
  set_link_ends(flow, box1, box2);
  add_link_point(flow, 1, 50, 50);
  ok := add_decorator(flow, "ARROW", 0, 10);
  print(count_decorators(flow, "ARROW", 0), get_link_point_x(flow, 0));
  copy := clone(a, sheet);
  ok := exec(a, "this.Price := 3;");
  ok := delete_instance(b);
  print(r.Name, error_code);
  delete_children(sheet);
  d := set_dt_property(now(), "day", 31);
  print(get_dt_property(d, "month"), intersect(0, 0, 10, 10, 0, 10, 10, 0), get_error_str(13));
  message("done", a, "this.Price := 1;");
  ok := ui_message("Sure?", 4, 2);
  ok := save_project(root);
  print(phy_to_pix(100, 0), pix_to_phy(100, 1));
END;
