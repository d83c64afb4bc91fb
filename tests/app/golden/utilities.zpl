# driver: --metamodel MetaModels/Shop --root=Shop --name=Corner --answers=yes,no $
# The utilities: the message box's buttons and answers, dates rebuilt part by part (31 January
# has no February twin), segment tests, the screen's units without a screen, and the
# Message Window's lines.
VAR
  DATE d, feb;
  INTEGER answer, e;
BEGIN
  answer := ui_message("Keep it?", 4, 2);
  print(answer);
  print();
  answer := ui_message("Keep it?", 4, 2);
  print(answer);
  print();
  d := set_dt_property(now(), "month", 1);
  d := set_dt_property(d, "day", 31);
  d := set_dt_property(d, "year", 2024);
  d := set_dt_property(d, "hour", 13);
  print(get_dt_property(d, "year"), get_dt_property(d, "month"), get_dt_property(d, "day"), get_dt_property(d, "hour"));
  print();
  feb := set_dt_property(d, "month", 2);
  print(get_dt_property(feb, "month"), get_dt_property(feb, "day"));
  print();
  answer := get_dt_property(d, "week");
  e := error_code;
  print(answer, e);
  print();
  # crossing, parallel, touching at an end, collinear overlapping, collinear apart
  print(intersect(0, 0, 10, 10, 0, 10, 10, 0), intersect(0, 0, 10, 0, 0, 5, 10, 5), intersect(0, 0, 10, 10, 10, 10, 20, 0), intersect(0, 0, 10, 0, 5, 0, 15, 0), intersect(0, 0, 10, 0, 11, 0, 20, 0));
  print();
  print(phy_to_pix(1024, 0), phy_to_pix(768, 1), pix_to_phy(96, 0), pix_to_phy(-48, 1));
  print();
  answer := message("first line");
  answer := message("second", root, "print(this.Name);");
  answer := message();
  answer := message("after clearing");
  answer := message("two", root);
END;
