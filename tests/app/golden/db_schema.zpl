# driver: --metamodel MetaModels/Schema --root=Project --open schema.zarn $
# A saved project holding an extracted schema: the project's column reads its data type, key
# marks and rules, and the column its foreign key references; every database row is read-only.
VAR
  OID column, referenced, none;
BEGIN
  column := root.Column;
  print(column.Name, column.DataType, column.PK, column.FK, column.FKSeqNo);
  print(column.UpdateRule, "[" + column.DeleteRule + "]", column.SeqNo);
  referenced := column.FKInstance;
  print(referenced.Name, referenced.DataType, referenced.PK, referenced.PKSeqNo);
  none := referenced.FKInstance;
  print(referenced.NotNull, referenced.FK, is_null(none), "[" + referenced.UpdateRule + "]");
  column.DataType := "CHAR";
END;
