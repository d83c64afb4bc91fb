# Files named by scripts: written, read back, folders and images.
VAR
  OID f, box, sheet;
  CHAR line[];
  INTEGER ok;
BEGIN
  ok := mkdir("out");
  f := open("notes.txt", 'w');
  output(f, "first line", 2);
  output(f, this.Name);
  close(f);
  f := open("notes.txt", 'r');
  line := input(f);
  close_all();
  print(line, error_code);
  sheet := create(root, "Sheet");
  box := create(sheet, "Box");
  unload_image(box);
  f := open("../escape.txt", 'w');
  ok := load_image(box, "box.bmp");
END;
