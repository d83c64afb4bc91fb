# driver: --metamodel MetaModels/Drawing --root=Studio --name=Desk $
# Kinds whose types a meta-model now defines: a new sheet takes its type's grey background and
# measures an empty extent that no script can write; a new address takes its type's service and
# URL, and a service name that is none of the six is refused and leaves the service.
VAR
  OID sheet, site;
  INTEGER ok, e;
BEGIN
  sheet := create(root, "Sheet");
  print(sheet.Bg, sheet.LeftX, sheet.TopY, sheet.RightX, sheet.BottomY, sheet.LastX, sheet.LastY);
  sheet.Bg := 255;
  print(sheet.Bg);
  ok := set_property(sheet, "LeftX", 5);
  e := error_code;
  print(ok, e);

  site := create(root, "Site");
  print(site.UrlType, site.Url, site.Valid);
  ok := set_property(site, "UrlType", "WWW");
  e := error_code;
  print(ok, e, site.UrlType);
END;
