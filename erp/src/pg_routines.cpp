// The ERP's stored routines on PostgreSQL, behaving as their embedded
// counterparts (stored_objects.cpp and the files it names).

#include "pg_parts.h"

namespace korva::erp::detail {

const char* pgSessionKeyFunction() {
    // The backend's own row of the activity statistics: the pg_stat_activity
    // view joins every session's row with the roles and databases, which on
    // a new server session costs more than the rest of the start-up's
    // statements together. The key is the same text either way.
    return R"SQL(
-- One key per server session: the backend and the moment it started.
CREATE OR REPLACE FUNCTION public.korva_session_key() RETURNS text LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  k text := current_setting('korva.session_key', true);
BEGIN
  IF k IS NULL OR k = '' THEN
    SELECT pg_backend_pid()::text || '@' || backend_start::text INTO k
      FROM pg_stat_get_activity(pg_backend_pid());
    PERFORM set_config('korva.session_key', k, false);
  END IF;
  RETURN k;
END $$;
)SQL";
}

const char* pgSystemObjects() {
    return R"SQL(
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

CREATE VIEW public."DUAL" AS SELECT CAST('X' AS text) AS "DUMMY";

CREATE TABLE public."KORVA_CATALOGUE" (
  "NAME" text PRIMARY KEY,
  "KIND" text NOT NULL CHECK ("KIND" IN ('SCHEMA','FUNCTION','PROCEDURE','SEQUENCE')),
  "RETURN_TYPE" text
);
CREATE TABLE public."KORVA_SERVER_SETTINGS" (
  "NAME" text PRIMARY KEY,
  "VALUE" text
);
REVOKE ALL ON public."KORVA_SERVER_SETTINGS" FROM PUBLIC;

-- KORVA.KORVA_SESSION: the rows of the current session only.
CREATE TABLE "KORVA"."KORVA_SESSION_ROWS" (
  "SESSION_KEY" text NOT NULL DEFAULT public.korva_session_key(),
  "ROW_NUMBER" bigserial PRIMARY KEY,
  "NAME" text,
  "C_VALUE" text,
  "N_VALUE" numeric
);
CREATE INDEX "IX_KORVA_SESSION_ROWS" ON "KORVA"."KORVA_SESSION_ROWS" ("SESSION_KEY", "NAME");
CREATE VIEW "KORVA"."KORVA_SESSION" AS
  SELECT "NAME", "C_VALUE", "N_VALUE" FROM "KORVA"."KORVA_SESSION_ROWS"
   WHERE "SESSION_KEY" = public.korva_session_key();

CREATE FUNCTION public."KORVA_SYSDATE"() RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT date_trunc('second', LOCALTIMESTAMP + make_interval(secs => 86400 * COALESCE(
    (SELECT CAST("VALUE" AS double precision) FROM public."KORVA_SERVER_SETTINGS" WHERE "NAME" = 'CLOCK_OFFSET_DAYS'), 0)))
$$;

-- Oracle's date arithmetic: a date plus or minus a number of days.
CREATE FUNCTION public.korva_date_plus_days(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d + n * INTERVAL '1 day'
$$;
CREATE FUNCTION public.korva_days_plus_date(n numeric, d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d + n * INTERVAL '1 day'
$$;
CREATE FUNCTION public.korva_date_minus_days(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d - n * INTERVAL '1 day'
$$;
CREATE OPERATOR public.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = public.korva_date_plus_days);
CREATE OPERATOR public.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = public.korva_days_plus_date);
CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = public.korva_date_minus_days);

CREATE FUNCTION "KORVA"."PKG_KORVA__GET_EMPRESA"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN current_setting('korva.empresa', true) IS NULL OR current_setting('korva.empresa', true) = '' THEN
              CASE WHEN current_setting('korva.empresa_cleared', true) = '1' THEN NULL ELSE 1 END
         ELSE CAST(current_setting('korva.empresa', true) AS numeric) END
$$;

-- A text that is no number fails on the way in (ORA-01722).
CREATE FUNCTION "KORVA"."PKG_KORVA__SET_EMPRESA"(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_empresa IS NULL THEN
    PERFORM set_config('korva.empresa', '', false), set_config('korva.empresa_cleared', '1', false);
  ELSE
    PERFORM set_config('korva.empresa', CAST(trunc(p_empresa) AS text), false),
            set_config('korva.empresa_cleared', '0', false);
  END IF;
END $$;

CREATE FUNCTION "KORVA"."SET_NLS_PARAMETERS"() RETURNS void LANGUAGE sql AS $$
  SELECT set_config('korva.nls_parameters', '1', false)
$$;

CREATE FUNCTION "KORVA"."SESSION_INFO"(p_item text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  IF p_item = 'EMPRESA' THEN RETURN CAST("KORVA"."PKG_KORVA__GET_EMPRESA"() AS text); END IF;
  IF p_item = 'NLS_PARAMETERS' THEN RETURN COALESCE(NULLIF(current_setting('korva.nls_parameters', true), ''), '0'); END IF;
  IF p_item = 'ROLE' THEN RETURN NULLIF(current_setting('korva.role', true), ''); END IF;
  RAISE EXCEPTION USING MESSAGE = 'ORA-20001: KORVA__SESSION_INFO conhece EMPRESA, NLS_PARAMETERS e ROLE';
END $$;

-- A user or screen without a row is refused everything.
CREATE FUNCTION public.korva_right(p_flag text) RETURNS bigint LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_user text;
  v_screen text;
  v bigint;
BEGIN
  SELECT trim("C_VALUE") INTO v_user FROM "KORVA"."KORVA_SESSION_ROWS"
   WHERE "SESSION_KEY" = public.korva_session_key() AND "NAME" = 'USUARIO' ORDER BY "ROW_NUMBER" DESC LIMIT 1;
  SELECT trim("C_VALUE") INTO v_screen FROM "KORVA"."KORVA_SESSION_ROWS"
   WHERE "SESSION_KEY" = public.korva_session_key() AND "NAME" = 'TELA' ORDER BY "ROW_NUMBER" DESC LIMIT 1;
  SELECT CASE p_flag WHEN 'NO_INSERT' THEN d."NO_INSERT" WHEN 'NO_UPDATE' THEN d."NO_UPDATE" ELSE d."NO_DELETE" END
    INTO v FROM "KORVA"."USUARIO_DIREITO" d
   WHERE upper(d."USUARIO") = upper(v_user) AND upper(d."TELA") = upper(v_screen);
  RETURN COALESCE(v, 1);
END $$;
CREATE FUNCTION "KORVA"."PKG_KORVA__GET_NO_INSERT"() RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT public.korva_right('NO_INSERT') $$;
CREATE FUNCTION "KORVA"."PKG_KORVA__GET_NO_UPDATE"() RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT public.korva_right('NO_UPDATE') $$;
CREATE FUNCTION "KORVA"."PKG_KORVA__GET_NO_DELETE"() RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT public.korva_right('NO_DELETE') $$;

-- The readable text for the first Oracle error of a message that has one.
CREATE FUNCTION "KORVA"."PKG_ERRO__MENSAGEM_ERRO"(p_message text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_codes text[];
  v_texts text[];
  v_code int;
  v_detail text;
  v_line text;
  v_full text;
  v_items text[];
  v_parts text[];
  v_objects text[];
  v_subject text;
  v_text text;
  v_object text;
  i int := 0;
  m text[];
BEGIN
  IF p_message IS NULL THEN RETURN NULL; END IF;
  FOR m IN SELECT regexp_matches(p_message, 'ORA-([0-9]{5}):', 'g') LOOP
    v_codes := v_codes || m[1];
  END LOOP;
  IF v_codes IS NULL THEN RETURN NULL; END IF;
  v_texts := regexp_split_to_array(p_message, 'ORA-[0-9]{5}:');
  FOR i IN 1 .. array_length(v_codes, 1) LOOP
    v_code := CAST(v_codes[i] AS int);
    v_detail := btrim(v_texts[i + 1], E' \t\r\n');
    IF v_code BETWEEN 20000 AND 20999 THEN
      IF v_detail <> '' THEN RETURN v_detail; END IF;
      CONTINUE;
    END IF;
    v_line := split_part(v_detail, E'\n', 1);
    v_full := substring(v_line from '\(([^)]*)\)');
    IF v_full IS NULL THEN v_full := substring(v_line from '"([^"]*)"'); END IF;
    v_objects := ARRAY[]::text[];
    v_subject := '';
    IF v_full IS NOT NULL THEN
      v_full := upper(regexp_replace(v_full, '["[:space:]]', '', 'g'));
    END IF;
    IF v_full IS NOT NULL AND v_full <> '' THEN
      v_objects := ARRAY[v_full];
      v_items := string_to_array(v_full, ',');
      v_parts := string_to_array(v_items[1], '.');
      IF array_length(v_parts, 1) = 3 THEN v_objects := v_objects || (v_parts[1] || '.' || v_parts[2]); END IF;
      IF array_length(v_items, 1) = 1 AND array_length(v_parts, 1) = 2 THEN v_objects := v_objects || v_parts[2]; END IF;
      v_subject := v_parts[array_length(v_parts, 1)];
    END IF;
    v_text := NULL;
    FOREACH v_object IN ARRAY v_objects LOOP
      SELECT "MENSAGEM" INTO v_text FROM "KORVA"."ERRO_MENSAGEM" WHERE "CODIGO_ERRO" = v_code AND "OBJETO" = v_object;
      EXIT WHEN v_text IS NOT NULL;
    END LOOP;
    IF v_text IS NULL THEN
      SELECT "MENSAGEM" INTO v_text FROM "KORVA"."ERRO_MENSAGEM" WHERE "CODIGO_ERRO" = v_code AND "OBJETO" IS NULL;
    END IF;
    IF v_text IS NOT NULL THEN RETURN replace(v_text, '%1', v_subject); END IF;
  END LOOP;
  RETURN NULL;
END $$;

CREATE FUNCTION "KORVA_FIS"."PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM "KORVA_FIS"."INCONSISTENCIA_CONTABILIZACAO";
  INSERT INTO "KORVA_FIS"."INCONSISTENCIA_CONTABILIZACAO"
         ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
  SELECT "CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"
    FROM "KORVA_FIS"."INCONSISTENCIA_PENDENTE" ORDER BY ctid;
END $$;

CREATE FUNCTION "KORVA_FIS"."PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA"() RETURNS void LANGUAGE sql AS $$
  DELETE FROM "KORVA_FIS"."INCONSISTENCIA_PENDENTE"
$$;

-- SYS.DBMS_SESSION.SET_ROLE('KORVA_USER IDENTIFIED BY <password>'). Runs as
-- the owner, who alone may read the stored hash; no message repeats any part
-- of the clause.
CREATE FUNCTION "SYS"."DBMS_SESSION__SET_ROLE"(p_clause text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  w text[];
  v_password text;
  v_hash text;
BEGIN
  w := regexp_match(COALESCE(p_clause, ''), '^\s*(\S+)(?:\s+(\S+))?(?:\s+(\S+))?(?:\s+(.*\S))?\s*$');
  IF w IS NULL OR upper(w[1]) <> 'KORVA_USER' THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01924: role not granted or does not exist';
  END IF;
  IF upper(COALESCE(w[2], '')) <> 'IDENTIFIED' OR upper(COALESCE(w[3], '')) <> 'BY' THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or invalid password for role ''KORVA_USER''';
  END IF;
  v_password := COALESCE(w[4], '');
  IF length(v_password) >= 2 AND left(v_password, 1) = '"' AND right(v_password, 1) = '"' THEN
    v_password := substr(v_password, 2, length(v_password) - 2);
  END IF;
  SELECT "VALUE" INTO v_hash FROM public."KORVA_SERVER_SETTINGS" WHERE "NAME" = 'KORVA_USER_PASSWORD_HASH';
  IF v_password = '' OR v_hash IS NULL OR public.crypt(v_password, v_hash) <> v_hash THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or invalid password for role ''KORVA_USER''';
  END IF;
  PERFORM set_config('korva.role', 'KORVA_USER', false);
END $$;
)SQL";
}

}  // namespace korva::erp::detail
