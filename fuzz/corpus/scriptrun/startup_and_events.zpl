# driver: --tml $ startup_and_events.second.zev --event startup_and_events.event.zev --event startup_and_events.failing.zev
# A kept start-up text declares what later texts use.
VAR
  INTEGER created;
PROCEDURE count_one(OID item);
BEGIN
  created := created + 1;
  item.Number := created;
END;
